-- Kept figures against their definitions. The server keeps reservations, stock
-- balances, quota consumption, average costs, the labour summaries and the order
-- list's rows so that the windows read them instead of the history; each must
-- always equal what its definition computes from the rows it follows.
--
--   select * from vexor.figuras_divergentes();     -- nothing when all is right
--   select vexor.recalcula_figuras_mantidas();     -- after a load with triggers off

set client_min_messages = warning;

-- The average-cost triggers are statement triggers: bulk loads that switch off
-- ordinary triggers (session_replication_role = replica) keep them too.
alter table vexor_mat.conta_corrente_estoque
  enable always trigger custo_medio_insere,
  enable always trigger custo_medio_altera,
  enable always trigger custo_medio_apaga,
  enable always trigger custo_medio_esvazia;

-- What each kept figure should be -----------------------------------------------

set search_path = pg_catalog, pg_temp;

create or replace view vexor_mat.v_requisicao_reservado_definicao as
select i.ano_requisicao, i.numero_requisicao, i.codigo_material, i.codigo_almoxarifado,
       greatest(i.quantidade_requisitada, i.quantidade_aprovada) quantidade
  from vexor_mat.item_requisicao i
  join vexor_mat.requisicao q
    on q.ano_requisicao = i.ano_requisicao and q.numero_requisicao = i.numero_requisicao
 where coalesce(q.atendida, 0) = 0
   and q.data_cancelamento is null
   and i.codigo_almoxarifado is not null
   and i.quantidade_requisitada > 0;

-- One row per kept figure that differs: which figure, its key, the kept value
-- and the defined one (a missing row shows as null).
create or replace function vexor.figuras_divergentes()
returns table (figura text, chave text, mantido text, definido text)
language sql stable set search_path = pg_catalog, pg_temp as $$
  -- Reservations of open items.
  select 'requisicao_reservado', format('%s/%s material %s', coalesce(r.ano_requisicao, d.ano_requisicao),
                                        coalesce(r.numero_requisicao, d.numero_requisicao),
                                        coalesce(r.codigo_material, d.codigo_material)),
         r.quantidade || ' @' || r.codigo_almoxarifado, d.quantidade || ' @' || d.codigo_almoxarifado
    from vexor_mat.requisicao_reservado r
    full join vexor_mat.v_requisicao_reservado_definicao d
      on d.ano_requisicao = r.ano_requisicao and d.numero_requisicao = r.numero_requisicao
     and d.codigo_material = r.codigo_material
   where (r.quantidade, r.codigo_almoxarifado) is distinct from (d.quantidade, d.codigo_almoxarifado)
  union all
  -- Monthly and daily stock balances.
  select 'saldo_estoque_' || p.nome, format('material %s almoxarifado %s %s', k.codigo_material,
                                            k.codigo_almoxarifado, k.periodo),
         k.mantido, k.definido
    from (values ('mes', 'month'), ('dia', 'day')) p(nome, unidade)
   cross join lateral (
         select coalesce(s.codigo_material, d.codigo_material) codigo_material,
                coalesce(s.codigo_almoxarifado, d.codigo_almoxarifado) codigo_almoxarifado,
                coalesce(s.periodo, d.periodo) periodo,
                concat_ws(' ', s.quantidade, s.quantidade_custo, s.valor_custo) mantido,
                concat_ws(' ', d.quantidade, d.quantidade_custo, d.valor_custo) definido,
                coalesce(s.quantidade, 0) = coalesce(d.quantidade, 0)
                and coalesce(s.quantidade_custo, 0) = coalesce(d.quantidade_custo, 0)
                and coalesce(s.valor_custo, 0) = coalesce(d.valor_custo, 0) igual
           from (select m.codigo_material, m.codigo_almoxarifado, m.mes periodo, m.quantidade,
                        m.quantidade_custo, m.valor_custo
                   from vexor_mat.saldo_estoque_mes m where p.nome = 'mes'
                 union all
                 select m.codigo_material, m.codigo_almoxarifado, m.dia, m.quantidade, m.quantidade_custo,
                        m.valor_custo
                   from vexor_mat.saldo_estoque_dia m where p.nome = 'dia') s
           full join (
                 select c.codigo_material, c.codigo_almoxarifado, date_trunc(p.unidade, c.data_saldo)::date periodo,
                        sum(case when c.operacao = 'E' then c.quantidade else -c.quantidade end) quantidade,
                        sum(case when c.operacao = 'E' and c.valor_unitario > 0 then c.quantidade else 0 end)
                          quantidade_custo,
                        sum(case when c.operacao = 'E' and c.valor_unitario > 0
                                 then c.quantidade * c.valor_unitario else 0 end) valor_custo
                   from vexor_mat.conta_corrente_estoque c
                  group by 1, 2, 3) d
             on d.codigo_material = s.codigo_material and d.codigo_almoxarifado = s.codigo_almoxarifado
            and d.periodo = s.periodo) k
   where not k.igual
  union all
  -- Quota consumption: requisition issues per cost object, material, month and warehouse.
  select 'consumo_objeto_custo_mes',
         format('objeto de custo %s material %s %s almoxarifado %s', coalesce(s.codigo_objeto_custo, d.codigo_objeto_custo),
                coalesce(s.codigo_material, d.codigo_material), coalesce(s.mes, d.mes),
                coalesce(s.codigo_almoxarifado, d.codigo_almoxarifado)),
         s.quantidade::text, d.quantidade::text
    from vexor_mat.consumo_objeto_custo_mes s
    full join (select c.codigo_objeto_custo, c.codigo_material, date_trunc('month', c.data_saldo)::date mes,
                      c.codigo_almoxarifado, sum(c.quantidade) quantidade
                 from vexor_mat.conta_corrente_estoque c
                where c.especie = 'REQ' and c.operacao = 'S' and c.codigo_objeto_custo is not null
                group by 1, 2, 3, 4) d
      on d.codigo_objeto_custo = s.codigo_objeto_custo and d.codigo_material = s.codigo_material
     and d.mes = s.mes and d.codigo_almoxarifado = s.codigo_almoxarifado
   where coalesce(s.quantidade, 0) <> coalesce(d.quantidade, 0)
  union all
  -- Average cost: running priced entries per material, company (0 = all) and day.
  select 'custo_medio_dia', format('material %s empresa %s %s', coalesce(k.codigo_material, d.codigo_material),
                                   coalesce(k.codigo_empresa, d.codigo_empresa), coalesce(k.dia, d.dia)),
         concat_ws(' ', k.quantidade, k.valor), concat_ws(' ', d.quantidade, d.valor)
    from vexor_mat.custo_medio_dia k
    full join (select x.codigo_material, x.codigo_empresa, x.dia,
                      sum(x.quantidade) over w quantidade, sum(x.valor) over w valor
                 from (select c.codigo_material, e.codigo_empresa, c.data_saldo::date dia,
                              sum(c.quantidade) quantidade, sum(c.quantidade * c.valor_unitario) valor
                         from vexor_mat.conta_corrente_estoque c
                         join vexor_mat.almoxarifado a on a.codigo_almoxarifado = c.codigo_almoxarifado
                        cross join lateral (values (a.codigo_empresa), (0::bigint)) e(codigo_empresa)
                        where c.operacao = 'E' and c.valor_unitario > 0
                        group by 1, 2, 3) x
               window w as (partition by x.codigo_material, x.codigo_empresa order by x.dia)) d
      on d.codigo_material = k.codigo_material and d.codigo_empresa = k.codigo_empresa and d.dia = k.dia
   where (k.quantidade, k.valor) is distinct from (d.quantidade, d.valor)
  union all
  -- Labour summaries of the orders.
  select 'ordem_servico_mao_obra_resumo',
         format('ordem %s', coalesce(k.sequencial_ordem_servico, d.sequencial_ordem_servico)),
         concat_ws(' | ', k.mao_obra, k.tempo_estimado), concat_ws(' | ', d.mao_obra, d.tempo_estimado)
    from vexor_man.ordem_servico_mao_obra_resumo k
    full join (select mo.sequencial_ordem_servico,
                      string_agg(mo.mao_de_obra || coalesce(' ' || to_char(mo.tempo_estimado, 'HH24:MI'), ''),
                                 ', ' order by mo.id_ordem_serv_mao_obra)::varchar mao_obra,
                      sum(vexor.transforma_hora_minuto(mo.tempo_estimado)) tempo_estimado
                 from vexor_man.ordem_serv_mao_obra mo
                 join vexor_man.ordem_servico o on o.sequencial_ordem_servico = mo.sequencial_ordem_servico
                group by mo.sequencial_ordem_servico) d
      on d.sequencial_ordem_servico = k.sequencial_ordem_servico
   where (k.mao_obra, k.tempo_estimado) is distinct from (d.mao_obra, d.tempo_estimado)
  union all
  -- The order list's rows.
  select 'ordem_servico_lista', format('ordem %s', coalesce(k.sequencial_ordem_servico, d.sequencial_ordem_servico)),
         left(to_jsonb(k)::text, 400), left(to_jsonb(d)::text, 400)
    from vexor_man.ordem_servico_lista k
    full join vexor_man.v_ordem_servico_lista d on d.sequencial_ordem_servico = k.sequencial_ordem_servico
   where to_jsonb(k) is distinct from to_jsonb(d)
$$;

-- Every kept figure again from its definition (after a load with the triggers off).
create or replace function vexor.recalcula_figuras_mantidas()
returns void language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
begin
  delete from vexor_mat.requisicao_reservado r
   where not exists (select 1 from vexor_mat.v_requisicao_reservado_definicao d
                      where d.ano_requisicao = r.ano_requisicao and d.numero_requisicao = r.numero_requisicao
                        and d.codigo_material = r.codigo_material);
  insert into vexor_mat.requisicao_reservado as r
         (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, quantidade, data)
  select d.ano_requisicao, d.numero_requisicao, d.codigo_material, d.codigo_almoxarifado, d.quantidade,
         localtimestamp(0)
    from vexor_mat.v_requisicao_reservado_definicao d
  on conflict (ano_requisicao, numero_requisicao, codigo_material) do update
     set codigo_almoxarifado = excluded.codigo_almoxarifado, quantidade = excluded.quantidade
   where (r.codigo_almoxarifado, r.quantidade) is distinct from (excluded.codigo_almoxarifado, excluded.quantidade);

  delete from vexor_mat.saldo_estoque_mes;
  insert into vexor_mat.saldo_estoque_mes
  select c.codigo_material, c.codigo_almoxarifado, date_trunc('month', c.data_saldo)::date,
         sum(case when c.operacao = 'E' then c.quantidade else -c.quantidade end),
         sum(case when c.operacao = 'E' and c.valor_unitario > 0 then c.quantidade else 0 end),
         sum(case when c.operacao = 'E' and c.valor_unitario > 0 then c.quantidade * c.valor_unitario else 0 end)
    from vexor_mat.conta_corrente_estoque c
   group by 1, 2, 3;
  delete from vexor_mat.saldo_estoque_dia;
  insert into vexor_mat.saldo_estoque_dia
  select c.codigo_material, c.codigo_almoxarifado, c.data_saldo::date,
         sum(case when c.operacao = 'E' then c.quantidade else -c.quantidade end),
         sum(case when c.operacao = 'E' and c.valor_unitario > 0 then c.quantidade else 0 end),
         sum(case when c.operacao = 'E' and c.valor_unitario > 0 then c.quantidade * c.valor_unitario else 0 end)
    from vexor_mat.conta_corrente_estoque c
   group by 1, 2, 3;
  delete from vexor_mat.consumo_objeto_custo_mes;
  insert into vexor_mat.consumo_objeto_custo_mes
  select c.codigo_objeto_custo, c.codigo_material, date_trunc('month', c.data_saldo)::date, c.codigo_almoxarifado,
         sum(c.quantidade)
    from vexor_mat.conta_corrente_estoque c
   where c.especie = 'REQ' and c.operacao = 'S' and c.codigo_objeto_custo is not null
   group by 1, 2, 3, 4;

  delete from vexor_mat.custo_medio_dia;
  perform vexor_mat.refaz_custo_medio(array(select distinct c.codigo_material
                                              from vexor_mat.conta_corrente_estoque c
                                             where c.operacao = 'E' and c.valor_unitario > 0), '-infinity');

  delete from vexor_man.ordem_servico_mao_obra_resumo;
  perform vexor_man.recalcula_resumo_mao_obra();
  perform vexor_man.recalcula_lista_ordens();
end
$$;

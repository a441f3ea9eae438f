-- Demo data for item approval and consumption quotas in company 1: approvers
-- of some groups and not others, and for one material of a quota-controlled
-- family per period type (M, B, T, S, A) a quota of this year with
-- consumption in the current period, an approved requisition still holding
-- stock, and an open requisition waiting for approval in which one item takes
-- all the quota has left and two items belong to groups that only some
-- approvers may approve.

set client_min_messages = warning;

-- MSOUZA approves the lubricants (family 3) and nothing else; PLANEJADOR
-- approves one group of office material (family 8) and not its others.
update vexor_mat.grupo_usuario gu
   set autoriza_requisicao = 1
 where (gu.usuario = 'MSOUZA' and gu.codigo_familia = 3)
    or (gu.usuario = 'PLANEJADOR'
        and (gu.codigo_familia, gu.codigo_grupo) = (select g.codigo_familia, g.codigo_grupo from vexor_mat.grupo g
                                                     where g.codigo_familia = 8 order by g.codigo_grupo limit 1));

do $$
declare
  v_empresa   constant bigint := 1;
  v_ano       constant int := extract(year from localtimestamp(0))::int;
  v_mes       constant int := extract(month from localtimestamp(0))::int;
  v_almox     bigint;
  v_oc        bigint;
  v_consumo   bigint;
  v_reserva   bigint;
  v_aprovacao bigint;
  v_inicio    timestamp;
  v_pedido    numeric;
  m           record;
  i           int := 0;
begin
  if not exists (select 1 from vexor_fis.empresa where codigo_empresa = v_empresa) then
    return;
  end if;
  select min(codigo_almoxarifado) into v_almox
    from vexor_mat.almoxarifado where codigo_empresa = v_empresa and central = 1;
  select min(codigo_objeto_custo) into v_oc
    from vexor_ger.objeto_custo where codigo_empresa = v_empresa and ativo = 1;
  if v_almox is null or v_oc is null then
    return;
  end if;

  -- The three requisitions of the showcase.
  v_consumo := nextval('vexor_mat.sq_numero_requisicao');
  v_reserva := nextval('vexor_mat.sq_numero_requisicao');
  v_aprovacao := nextval('vexor_mat.sq_numero_requisicao');
  insert into vexor_mat.requisicao
    (ano_requisicao, numero_requisicao, id_requisicao, data, solicitante, autorizante, retirante, tipo_requisicao,
     observacoes, codigo_tipo_movimentacao, codigo_empresa, atendida, situacao, data_criacao, usuario_criacao)
  values
    (v_ano, v_consumo, nextval('vexor_mat.sq_id_requisicao'), make_date(v_ano, 1, 2) + interval '8 hours',
     'JSILVA', 'SUPERVISOR', 'Roberto Alves', 'A', 'Consumo do período das cotas', 1, v_empresa, 1, 'A',
     make_date(v_ano, 1, 2) + interval '8 hours', 'JSILVA'),
    (v_ano, v_reserva, nextval('vexor_mat.sq_id_requisicao'), date_trunc('day', localtimestamp(0)) + interval '7 hours',
     'MSOUZA', 'SUPERVISOR', null, 'A', 'Aprovada, aguardando retirada no almoxarifado', 1, v_empresa, 0, 'A',
     date_trunc('day', localtimestamp(0)) + interval '7 hours', 'MSOUZA'),
    (v_ano, v_aprovacao, nextval('vexor_mat.sq_id_requisicao'), date_trunc('day', localtimestamp(0)) + interval '8 hours',
     'PLANEJADOR', null, null, 'A', 'Aguardando aprovação: uma cota esgotada e grupos de aprovadores diferentes',
     1, v_empresa, 0, null, date_trunc('day', localtimestamp(0)) + interval '8 hours', 'PLANEJADOR');

  -- One stocked, unblocked material of a quota-controlled family per period type.
  for m in
    select x.codigo_material, x.codigo_unidade_medida, t.tipo, t.n
      from (select mt.codigo_material, mt.codigo_unidade_medida,
                   row_number() over (order by mt.codigo_familia, mt.codigo_material) rn
              from vexor_mat.material mt
              join vexor_mat.estoque e on e.codigo_material = mt.codigo_material and e.codigo_almoxarifado = v_almox
             where mt.codigo_familia in (3, 6, 8) and mt.tipo_material = 'M' and mt.situacao = 'A'
               and not exists (select 1 from vexor_mat.historico_bloqueio_material h
                                where h.codigo_material = mt.codigo_material)) x
      join (values (1, 'M'), (2, 'B'), (3, 'T'), (4, 'S'), (5, 'A')) t(n, tipo) on x.rn = t.n * 5
  loop
    i := i + 1;
    -- The first day of the period this month belongs to (not later than today).
    v_inicio := least(make_date(v_ano, vexor_mat_pkg_cota_consumo.mes_inicial(m.tipo, v_mes), 1) + interval '9 hours',
                      localtimestamp(0) - interval '1 hour');

    -- 30 a period: 12 consumed, 8 held, 10 left.
    insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, tipo_cota, quantidade)
    values (v_empresa, v_oc, m.codigo_material, v_ano, m.tipo, 30)
    on conflict (codigo_empresa, codigo_objeto_custo, codigo_material, ano)
      do update set tipo_cota = excluded.tipo_cota, quantidade = excluded.quantidade;

    -- Stock for what is taken below, then the issue of the period.
    insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
                                                  codigo_tipo_movimentacao, quantidade, valor_unitario, usuario)
    values (m.codigo_material, v_almox, make_date(v_ano, 1, 1) + interval '7 hours', 'E', 'INV', 22, 60, 0,
            'ALMOXARIFE');
    insert into vexor_mat.item_requisicao
      (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, codigo_objeto_custo,
       quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada, quantidade_aprovada,
       quantidade_retirada, data_atendimento, quantidade_digitada_ret, codigo_unidade_digitada_ret)
    values (v_ano, v_consumo, m.codigo_material, v_almox, v_oc, 12, m.codigo_unidade_medida, 12, 12, 12, v_inicio,
            12, m.codigo_unidade_medida);
    insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
                                                  codigo_tipo_movimentacao, ano_documento, documento, quantidade,
                                                  valor_unitario, codigo_objeto_custo, usuario)
    values (m.codigo_material, v_almox, v_inicio, 'S', 'REQ', 1, v_ano, v_consumo, 12, 0, v_oc, 'ALMOXARIFE');

    -- Other demo requisitions may already use this quota: it is raised so that
    -- 8 are held below and 10 are left.
    update vexor_mat.cota_consumo c
       set quantidade = f.consumido + f.requisitado + 18
      from vexor_mat.figuras_cota_periodo(v_empresa, v_oc, m.codigo_material, localtimestamp(0)) f
     where c.codigo_empresa = v_empresa and c.codigo_objeto_custo = v_oc and c.codigo_material = m.codigo_material
       and c.ano = v_ano and f.cota - f.consumido - f.requisitado < 18;

    -- Approved and not withdrawn yet: held against the quota.
    insert into vexor_mat.item_requisicao
      (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, codigo_objeto_custo,
       quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada, quantidade_aprovada)
    values (v_ano, v_reserva, m.codigo_material, v_almox, v_oc, 8, m.codigo_unidade_medida, 8, 8);
    -- The item's reservation is written by the server's trigger.

    -- Waiting for approval: 5 fits what is left; the quarterly one takes all
    -- that is left of its period (the server refuses any requisition that
    -- would take more, and other demo requisitions use these quotas too).
    select least(case m.tipo when 'T' then 10 else 5 end, f.cota - f.consumido - f.requisitado)
      into v_pedido
      from vexor_mat.figuras_cota_periodo(v_empresa, v_oc, m.codigo_material, localtimestamp(0)) f;
    if v_pedido > 0 then
      insert into vexor_mat.item_requisicao
        (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, codigo_objeto_custo,
         quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada, quantidade_aprovada)
      values (v_ano, v_aprovacao, m.codigo_material, v_almox, v_oc, v_pedido, m.codigo_unidade_medida, v_pedido, 0);
    end if;
  end loop;

  -- Two items of groups without quota control, one that only some approvers
  -- approve (hydraulics: ADMIN, SUPERVISOR, ALMOXARIFE) and one of the office
  -- group PLANEJADOR approves.
  insert into vexor_mat.item_requisicao
    (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, codigo_objeto_custo,
     quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada, quantidade_aprovada)
  select v_ano, v_aprovacao, x.codigo_material, v_almox, v_oc, 2, x.codigo_unidade_medida, 2, 0
    from (select distinct on (mt.codigo_familia) mt.codigo_material, mt.codigo_unidade_medida
            from vexor_mat.material mt
            join vexor_mat.estoque e on e.codigo_material = mt.codigo_material and e.codigo_almoxarifado = v_almox
           where mt.tipo_material = 'M' and mt.situacao = 'A'
             and (mt.codigo_familia = 5
                  or (mt.codigo_familia, mt.codigo_grupo) = (select g.codigo_familia, g.codigo_grupo
                                                               from vexor_mat.grupo g where g.codigo_familia = 8
                                                              order by g.codigo_grupo limit 1))
             and not exists (select 1 from vexor_mat.item_requisicao ir
                              where ir.ano_requisicao = v_ano and ir.numero_requisicao = v_aprovacao
                                and ir.codigo_material = mt.codigo_material)
           order by mt.codigo_familia, mt.codigo_material) x;
  -- The office material is quota-controlled too: it has a monthly quota.
  insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, tipo_cota, quantidade)
  select v_empresa, v_oc, ir.codigo_material, v_ano, 'M', 50
    from vexor_mat.item_requisicao ir
    join vexor_mat.material mt on mt.codigo_material = ir.codigo_material and mt.codigo_familia = 8
   where ir.ano_requisicao = v_ano and ir.numero_requisicao = v_aprovacao
  on conflict do nothing;
end $$;

analyze vexor_mat.cota_consumo, vexor_mat.item_requisicao, vexor_mat.requisicao_reservado,
        vexor_mat.conta_corrente_estoque;

-- Demo data for the requisition windows, after the materials data: the rights
-- and parameters their checks tell apart, requisitions of every header kind and
-- status for materials and for employees, and a stock history in proportion to
-- the orders (psql variable :historico movements per order, default 10 via the
-- loader), so the average cost is asked of a long history.

set client_min_messages = warning;
set jit = off;
-- Foreign keys of the bulk rows are checked set-based by the materials data's own
-- check style below; the kept average-cost figures are rebuilt once at the end of
-- the load (99_custo_medio.sql).
set session_replication_role = replica;
select setseed(0.35);

-- Rights: ADMIN and SUPERVISOR delete and reopen (base data); MSOUZA may only
-- reopen attended requisitions, ALMOXARIFE may only delete; JSILVA and
-- PLANEJADOR neither.
update vexor_rh.funcionario set permite_alterar_requisicao = 1, excluir_requisicao = 0 where username = 'MSOUZA';
update vexor_rh.funcionario set permite_alterar_requisicao = 0, excluir_requisicao = 1 where username = 'ALMOXARIFE';

-- The ceramics plant has no movement type for industrial maintenance orders, so
-- "&Requisição" on its orders shows the warning.
update vexor_mat.parametro_materiais
   set tp_mov_os_manut_industrial = null
 where codigo_empresa = (select max(codigo_empresa) from vexor_fis.empresa);

-- Preferences: SUPERVISOR defaults to the fleet order type, MSOUZA to a type that
-- is not an issue (the header refuses it), the others keep the company default.
update vexor.usuario_preferencias p
   set tipo_mov_requisicao_default = case f.username when 'SUPERVISOR' then 3 else 20 end
  from vexor_rh.funcionario f
 where f.id_entidade = p.id_entidade
   and f.username in ('SUPERVISOR', 'MSOUZA');

-- Requisitions of the other header kinds, in every status, for materials ('A') and
-- for employees ('F'), in the first two companies and the last 90 days: the fleet
-- order, the asset, the customer sale, the integration document, the transfer.
create temp table t_req_tipo as
select nextval('vexor_mat.sq_numero_requisicao') numero_requisicao, x.*
  from (select e.codigo_empresa, t.tipo, s.status, row_number() over () n,
               date_trunc('day', localtimestamp(0))
                 - (case s.status when 'EXPIRADA' then 75 when 'CANCELADA' then 4 else 2 + (t.tipo * 5) % 50 end
                    || ' days')::interval + interval '10 hours' data
          from (select codigo_empresa from vexor_fis.empresa order by 1 limit 2) e
         cross join (values (3), (5), (6), (7), (4), (8)) t(tipo)
         cross join (values ('ABERTA'), ('APROVADA'), ('ATENDIDA'), ('CANCELADA'), ('EXPIRADA')) s(status)) x
 order by x.data, x.codigo_empresa, x.tipo;

insert into vexor_mat.requisicao
  (ano_requisicao, numero_requisicao, id_requisicao, data, solicitante, autorizante, retirante, tipo_requisicao,
   codigo_funcionario, observacoes, codigo_tipo_movimentacao, codigo_empresa, sequencial_ordem_servico,
   codigo_cliente, id_bem, documento_integracao, codigo_almoxarifado_origem, codigo_almoxarifado_destino,
   atendida, situacao, data_cancelamento, data_criacao, usuario_criacao)
select extract(year from r.data)::int, r.numero_requisicao, nextval('vexor_mat.sq_id_requisicao'), r.data,
       u.username,
       case when r.status <> 'ABERTA' then 'SUPERVISOR' end,
       case when r.status = 'ATENDIDA' then 'Roberto Alves' end,
       case when r.tipo = 8 then 'F' else 'A' end,
       case when r.tipo = 8 then 7 + r.n % 30 else u.codigo_funcionario end,
       case r.tipo when 3 then 'Peças para a revisão do caminhão'
                   when 5 then 'Reforma de máquina do patrimônio'
                   when 6 then 'Venda de sucata de rolamentos ao cliente'
                   when 7 then 'Requisição gerada pelo sistema de produção'
                   when 4 then 'Reposição do almoxarifado da manutenção'
                   else 'Uniformes e EPI do funcionário' end,
       r.tipo, r.codigo_empresa,
       case when r.tipo = 3 then (select min(o.sequencial_ordem_servico) + r.n % 20 from vexor_fro.ordem_servico o) end,
       case when r.tipo = 6 then 1 + r.n % 30 end,
       case when r.tipo = 5 then 1 + (r.n * 7) % 120 end,
       case when r.tipo = 7 then 'PRD-' || lpad((4100 + r.n)::text, 6, '0') end,
       case when r.tipo = 4 then r.codigo_empresa * 10 + 1 end,
       case when r.tipo = 4 then r.codigo_empresa * 10 + 2 end,
       case when r.status = 'ATENDIDA' then 1 else 0 end,
       case when r.status <> 'ABERTA' then 'A' end,
       case r.status when 'CANCELADA' then r.data + interval '1 day' when 'EXPIRADA' then r.data + interval '31 days' end,
       r.data, u.username
  from t_req_tipo r
  join (select row_number() over (order by f.codigo_funcionario) rn, f.username, f.codigo_funcionario
          from vexor_rh.funcionario f where f.username is not null) u
    on u.rn = 1 + r.n % 6;

-- Two items each, from the stock records of the requisition's company.
insert into vexor_mat.item_requisicao
  (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, codigo_objeto_custo,
   quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada, quantidade_aprovada,
   quantidade_retirada, data_atendimento)
select extract(year from r.data)::int, r.numero_requisicao, e.codigo_material, e.codigo_almoxarifado,
       a.codigo_objeto_custo, 2, m.codigo_unidade_medida, 2,
       case when r.status = 'ABERTA' then 0 else 2 end,
       case when r.status = 'ATENDIDA' then 2 end,
       case when r.status = 'ATENDIDA' then r.data + interval '2 hours' end
  from t_req_tipo r
  cross join generate_series(0, 1) k(k)
  join lateral (select e.codigo_material, e.codigo_almoxarifado
                  from vexor_mat.estoque e
                  join vexor_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado
                 where a.codigo_empresa = r.codigo_empresa and a.ativo = 1 and e.ativo = 1
                 order by e.codigo_material, e.codigo_almoxarifado
                offset (r.n * 13 + k.k * 7) % 50 limit 1) e on true
  join vexor_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado
  join vexor_mat.material m on m.codigo_material = e.codigo_material
on conflict do nothing;

-- Stock history: :historico movements per order, over the stock records, from the
-- opening inventory to yesterday. Each priced purchase (at up to 15 % off or over
-- the material's inventory price) is issued again a few days later, so the stock
-- figures of the demo stay as the materials data left them.
create temp table t_est as
select row_number() over (order by e.codigo_material, e.codigo_almoxarifado) rn,
       e.codigo_material, e.codigo_almoxarifado,
       coalesce((select max(c.valor_unitario) from vexor_mat.conta_corrente_estoque c
                  where c.codigo_material = e.codigo_material and c.especie = 'INV'), 10) preco
  from vexor_mat.estoque e;
create index on t_est (rn);
analyze t_est;

create temp table t_hist_periodo as
select min(data_saldo) inicio, date_trunc('day', localtimestamp(0)) - interval '1 day' fim,
       (select count(*) from t_est) registros
  from vexor_mat.conta_corrente_estoque;

insert into vexor_mat.conta_corrente_estoque
  (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie, codigo_tipo_movimentacao,
   quantidade, valor_unitario, usuario)
select e.codigo_material, e.codigo_almoxarifado,
       case when k.k = 0 then h.dia else least(h.dia + interval '3 days', p.fim) end,
       case when k.k = 0 then 'E' else 'S' end,
       case when k.k = 0 then 'NFE' else 'REQ' end,
       case when k.k = 0 then 20 else 1 end,
       h.qtd,
       case when k.k = 0 then round(e.preco * (0.85 + h.sorte * 0.30), 2) else 0 end,
       'ALMOXARIFE'
  from t_hist_periodo p
  cross join generate_series(1, greatest(:orders * :historico / 2, 1)) g(g)
  cross join lateral (select p.inicio + interval '1 hour' * floor(random() * extract(epoch from p.fim - p.inicio) / 3600) dia,
                             1 + floor(random() * 10) qtd, random() sorte, g.g) h
  join t_est e on e.rn = 1 + (h.g::bigint * 7919) % p.registros
  cross join generate_series(0, 1) k(k);

set session_replication_role = origin;

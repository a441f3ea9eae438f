-- Purchase requests: what the request windows need beyond the purchasing data
-- of 30_mat.sql (identifications with and without confirmation, materials not
-- released for purchase, direct-application materials, purchase units, group
-- rights, requests in every state with processes, purchase orders and
-- write-offs are made there).

-- Planners and supervisors may change the account a request is charged to.
update vexor_rh.funcionario
   set alterar_empenho_solicit_compra = 1
 where upper(username) in ('ADMIN', 'SUPERVISOR', 'PLANEJADOR');

-- A family whose only group was deactivated: its materials still have stock
-- records and every user keeps the right to ask for them, so a request for
-- them is refused by the group, not by the rights.
insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values
  (90, 'Itens Descontinuados', 0);
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome, ativo, codigo_empenho, permite_todas_contas_consumo,
                             conta_contabil)
select 90, 901, 'Peças de Linha Antiga', 0, g.codigo_empenho, 0, g.conta_contabil
  from vexor_mat.grupo g
 order by g.codigo_familia, g.codigo_grupo
 limit 1;

-- Materials that show the purchase checks one by one:
--   9901 in the deactivated group;
--   9902 without a default purchase unit;
--   9903 released, but its identification does not allow buying;
--   9904 not yet released for purchase;
--   9905 direct application, bought only for an order;
--   9906 a critical item whose requests wait for approval;
--   9907 an ordinary stock item, approved as soon as it is requested.
insert into vexor_mat.material
  (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo, codigo_identificacao,
   codigo_almoxarifado, tipo_material, situacao, forma_compra, aplicacao_direta, permite_estoque_negativo,
   data_visto, lead_time, estoque_minimo, estoque_maximo)
select x.codigo_material, x.nome, 'UN', x.codigo_familia, x.codigo_grupo, x.identificacao,
       (select min(a.codigo_almoxarifado) from vexor_mat.almoxarifado a where a.central = 1),
       'M', 'A', 'PC', x.direta, 0,
       case when x.liberado then localtimestamp(0) - interval '1 year' end, x.lead_time, 2, 10
  from (values
    (9901, 'Engrenagem de redutor modelo antigo', 90, 901, 1, 0, true, 30),
    (9902, 'Junta de vedação sob medida', 5, (select min(codigo_grupo) from vexor_mat.grupo where codigo_familia = 5), 1, 0, true, 15),
    (9903, 'Contator obsoleto 220 V', 1, (select min(codigo_grupo) from vexor_mat.grupo where codigo_familia = 1), 3, 0, true, 10),
    (9904, 'Acoplamento elástico em homologação', 2, (select min(codigo_grupo) from vexor_mat.grupo where codigo_familia = 2), 1, 0, false, 20),
    (9905, 'Rotor de bomba centrífuga sob encomenda', 5, (select min(codigo_grupo) from vexor_mat.grupo where codigo_familia = 5), 4, 1, true, 45),
    (9906, 'Rolamento de rolos cônicos crítico', 2, (select min(codigo_grupo) from vexor_mat.grupo where codigo_familia = 2), 2, 0, true, 25),
    (9907, 'Fusível NH 100 A', 1, (select min(codigo_grupo) from vexor_mat.grupo where codigo_familia = 1), 1, 0, true, 7)
  ) x(codigo_material, nome, codigo_familia, codigo_grupo, identificacao, direta, liberado, lead_time);

insert into vexor_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
select m.codigo_material, 'UN', 1, case when m.codigo_material = 9902 then 0 else 1 end
  from vexor_mat.material m
 where m.codigo_material between 9901 and 9907;

-- Stock records in every company's central and maintenance warehouses; no
-- stock on hand, so an item of these materials always falls short.
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado, ativo, codigo_unidade_medida, estoque_minimo,
                               estoque_maximo)
select m.codigo_material, a.codigo_almoxarifado, 1, 'UN', 2, 10
  from vexor_mat.material m
  join vexor_mat.almoxarifado a on a.ativo = 1 and a.nome in ('Almoxarifado Central', 'Almoxarifado da Manutenção')
 where m.codigo_material between 9901 and 9907;

-- Every user with a login may ask to buy the new materials, the deactivated
-- group included.
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, requisitar, autoriza_requisicao, solicita_compra)
select 90, 901, upper(f.username), 1, 0, 1
  from vexor_rh.funcionario f
 where f.username is not null
on conflict do nothing;

-- Requests of the critical item in each state, so its window shows pending
-- requests and orders: waiting, approved, in a purchase process, bought on an
-- open purchase order, written off, and refused.
create temp table t_sol_demo as
select nextval('vexor_mat.sq_solicitacao_compra') numero_solicitacao, x.*
  from (values (1, 'P', 4), (2, 'S', 6), (3, 'EM_COMPRA', 3), (4, 'COMPRADA', 8), (5, 'BAIXADA', 5), (6, 'N', 2))
       x(n, estado, quantidade);

create temp table t_oc_demo as
select s.numero_solicitacao, extract(year from localtimestamp(0))::int ano_ordem_compra,
       nextval('vexor_mat.sq_ordem_compra') numero_ordem_compra
  from t_sol_demo s where s.estado = 'COMPRADA';

insert into vexor_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa, codigo_fornecedor, data,
                                    previsao_entrega, situacao, usuario)
select o.ano_ordem_compra, o.numero_ordem_compra, e.codigo_empresa,
       (select min(codigo_fornecedor) from vexor_mat.fornecedor), localtimestamp(0) - interval '3 days',
       localtimestamp(0) + interval '20 days', 'A', 'COMPRAS'
  from t_oc_demo o, (select min(codigo_empresa) codigo_empresa from vexor_fis.empresa) e;

insert into vexor_mat.item_ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_material, codigo_almoxarifado,
                                         quantidade, quantidade_recebida, valor_unitario)
select o.ano_ordem_compra, o.numero_ordem_compra, 9906, m.codigo_almoxarifado, 8, 0, 412.50
  from t_oc_demo o, vexor_mat.material m
 where m.codigo_material = 9906;

insert into vexor_mat.solicitacao_compra
  (ano_solicitacao, numero_solicitacao, codigo_empresa, codigo_material, codigo_almoxarifado, data, quantidade,
   codigo_unidade_medida, previsao_entrega, aprovado, autorizante, data_aprovacao, marca, tipo, forma,
   codigo_objeto_custo, codigo_objeto_custo_orcamento, codigo_empenho, observacao, codigo_funcionario, prioridade,
   ano_processo, numero_processo, data_baixa, usuario_baixa)
select extract(year from localtimestamp(0))::int, s.numero_solicitacao, a.codigo_empresa, 9906, a.codigo_almoxarifado,
       date_trunc('day', localtimestamp(0)) - ((10 - s.n) || ' days')::interval + interval '9 hours', s.quantidade, 'UN',
       date_trunc('day', localtimestamp(0)) + interval '25 days',
       case s.estado when 'P' then 'P' when 'N' then 'N' else 'S' end,
       case when s.estado <> 'P' then 'SUPERVISOR' end,
       case when s.estado <> 'P' then date_trunc('day', localtimestamp(0)) - ((9 - s.n) || ' days')::interval end,
       'Timken', 1, 1, a.codigo_objeto_custo, a.codigo_objeto_custo, g.conta_contabil,
       'Reposição do item crítico da prensa', f.codigo_funcionario, case when s.n = 1 then 1 else 0 end,
       case when s.estado in ('EM_COMPRA', 'COMPRADA') then extract(year from localtimestamp(0))::int end,
       case when s.estado = 'EM_COMPRA' then 990000 + s.numero_solicitacao
            when s.estado = 'COMPRADA' then o.numero_ordem_compra end,
       case when s.estado = 'BAIXADA' then date_trunc('day', localtimestamp(0)) - interval '1 day' end,
       case when s.estado = 'BAIXADA' then 'COMPRAS' end
  from t_sol_demo s
  join vexor_mat.material m on m.codigo_material = 9906
  join vexor_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
  join vexor_mat.almoxarifado a on a.codigo_almoxarifado = m.codigo_almoxarifado
  left join t_oc_demo o on o.numero_solicitacao = s.numero_solicitacao
  cross join lateral (select min(codigo_funcionario) codigo_funcionario from vexor_rh.funcionario
                       where upper(username) = 'PLANEJADOR') f;
